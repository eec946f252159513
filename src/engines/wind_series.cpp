/*
 * Keeps the wind grids solved for a fire-growth run and the run's steps, each step pointing at a
 * grid by index so steps with one input wind can share it. Begin fixes the grid shape and empties
 * both lists. FindGrid looks for an already solved wind before KeepGrid copies a new one, flipping
 * its rows so row 0 is southern and building row-pointer arrays. AddStep then links a step to a
 * kept grid, and the getters hand out that grid's rows or per-step values.
 */
#include "engines/wind_series.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace engines {

void WindSeries::Begin(int rows, int columns, double cell, double xll, double yll) {
  rows_ = rows;
  cols_ = columns;
  cell_ = cell;
  xll_ = xll;
  yll_ = yll;
  grids_.clear();
  steps_.clear();
}

int WindSeries::FindGrid(float inputSpeed, short inputDirection) const {
  for (std::size_t g = 0; g < grids_.size(); ++g)
    if (grids_[g]->inputSpeed == inputSpeed && grids_[g]->inputDirection == inputDirection) return static_cast<int>(g);
  return -1;
}

int WindSeries::KeepGrid(const float* speedMph, const float* directionFrom, float inputSpeed, short inputDirection) {
  auto grid = std::make_unique<Grid>();
  const int rows = rows_, cols = cols_;
  grid->inputSpeed = inputSpeed;
  grid->inputDirection = inputDirection;
  grid->speed.resize(static_cast<std::size_t>(rows) * cols);
  grid->direction.resize(grid->speed.size());
  // The engine's rows run from the south.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const std::size_t from = static_cast<std::size_t>(r) * cols + c;
      // With 3 rows, input row 0 (north) lands in row 2 and input row 2 lands in row 0.
      const std::size_t to = static_cast<std::size_t>(rows - 1 - r) * cols + c;
      grid->speed[to] = speedMph[from];
      // Directions are rounded to whole degrees and wrapped, so 359.6 rounds to 360 and is stored
      // as 0.
      grid->direction[to] = static_cast<short>(std::lround(directionFrom[from]) % 360);
    }
  // Row pointers are taken only after both vectors have their final size, and each Grid sits
  // behind a unique_ptr, so growing grids_ does not move the data they point at.
  for (int r = 0; r < rows; ++r) {
    grid->speedRows.push_back(grid->speed.data() + static_cast<std::size_t>(r) * cols);
    grid->directionRows.push_back(grid->direction.data() + static_cast<std::size_t>(r) * cols);
  }
  grids_.push_back(std::move(grid));
  return static_cast<int>(grids_.size() - 1);
}

void WindSeries::AddStep(const WindHour& hour, int grid) {
  // A step naming a grid that has not been kept is dropped, so every stored step indexes a valid
  // grid.
  if (grid < 0 || grid >= Solved()) return;
  steps_.push_back({hour, grid});
}

void WindSeries::SetEndTime(int step, double endTime) {
  if (step >= 0 && step < Count()) steps_[static_cast<std::size_t>(step)].hour.endTime = endTime;
}

float** WindSeries::SpeedRows(int i) {
  if (i < 0 || i >= Count()) return nullptr;
  return grids_[steps_[i].grid]->speedRows.data();
}

short** WindSeries::DirectionRows(int i) {
  if (i < 0 || i >= Count()) return nullptr;
  return grids_[steps_[i].grid]->directionRows.data();
}

void WindSeries::DateTimes(int n, char** out) const {
  // Each buffer takes at most 31 characters plus the terminator, so longer date texts are cut.
  for (int i = 0; i < n && i < Count(); ++i) std::snprintf(out[i], 32, "%s", steps_[i].hour.dateTime.c_str());
}

void WindSeries::EndTimes(int n, double* out) const {
  for (int i = 0; i < n && i < Count(); ++i) out[i] = steps_[i].hour.endTime;
}

void WindSeries::Inputs(int n, float* speeds, short* directions) const {
  for (int i = 0; i < n && i < Count(); ++i) {
    speeds[i] = steps_[i].hour.speedMph;
    directions[i] = steps_[i].hour.directionFrom;
  }
}

}  // namespace engines
