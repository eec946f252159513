#pragma once
// The gridded winds of a fire-growth run: the wind grids the fire-behaviour engine solved, and
// the steps of the run that used them (several steps may share a grid).
#include <memory>
#include <string>
#include <vector>

namespace engines {

struct WindHour {
  std::string dateTime;  // as the run reports it
  double endTime = 0;
  float speedMph = 0;
  short directionFrom = 0;
};

class WindSeries {
 public:
  // An empty series of rows x columns cells of `cell` map units; lower-left corner in map units.
  void Begin(int rows, int columns, double cell, double xll, double yll);
  void Clear() { Begin(0, 0, 0, 0, 0); }
  // The grid solved for exactly this wind, or -1.
  int FindGrid(float inputSpeed, short inputDirection) const;
  // Keeps a solved grid given row 0 north (rows x columns values each); its index.
  int KeepGrid(const float* speedMph, const float* directionFrom, float inputSpeed, short inputDirection);
  // A step of the run that used grid `grid`.
  void AddStep(const WindHour& hour, int grid);
  void SetEndTime(int step, double endTime);
  // The grid of step i, -1 outside the series.
  int GridOfStep(int i) const { return i >= 0 && i < Count() ? steps_[static_cast<std::size_t>(i)].grid : -1; }

  int Count() const { return static_cast<int>(steps_.size()); }
  int Solved() const { return static_cast<int>(grids_.size()); }
  int Rows() const { return rows_; }
  int Columns() const { return cols_; }
  double Resolution() const { return cell_; }
  double XLL() const { return xll_; }
  double YLL() const { return yll_; }
  // Row pointers of step i, row 0 the southern row; null outside the series.
  float** SpeedRows(int i);
  short** DirectionRows(int i);
  void DateTimes(int n, char** out) const;  // buffers of 32 characters
  void EndTimes(int n, double* out) const;
  void Inputs(int n, float* speeds, short* directions) const;

 private:
  struct Grid {
    std::vector<float> speed;
    std::vector<short> direction;
    std::vector<float*> speedRows;
    std::vector<short*> directionRows;
    float inputSpeed = 0;
    short inputDirection = 0;
  };
  struct Step {
    WindHour hour;
    int grid = 0;
  };
  int rows_ = 0, cols_ = 0;
  double cell_ = 0, xll_ = 0, yll_ = 0;
  std::vector<std::unique_ptr<Grid>> grids_;
  std::vector<Step> steps_;
};

}  // namespace engines
