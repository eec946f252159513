// The windowed test program's environment: wx log messages and failed wx assertions go to the
// test output, since either would otherwise open a modal box and stop the run; image formats
// are registered as in the program; every test starts with the preferences the one before
// it started with.
#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/image.h>
#include <wx/log.h>

#include <memory>
#include <optional>

#include "app/application.h"

namespace {

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
  ADD_FAILURE_AT(file.utf8_string().c_str(), line)
      << "wx assertion " << cond.utf8_string() << " in " << func.utf8_string() << ": "
      << msg.utf8_string();
}

class QuietWx : public ::testing::Environment {
 public:
  void SetUp() override {
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxSetAssertHandler(FailOnAssert);
    wxInitAllImageHandlers();  // as the program does at start-up
  }
};

const auto* const kQuietWx = ::testing::AddGlobalTestEnvironment(new QuietWx);

template <class T>
std::vector<std::unique_ptr<T>> Copies(const std::vector<std::unique_ptr<T>>& list) {
  std::vector<std::unique_ptr<T>> out;
  for (const auto& item : list) out.push_back(std::make_unique<T>(*item));
  return out;
}

// The program's preferences are one object in the process: a test that applies a sheet or
// closes the program (which keeps what was edited) would otherwise hand its ramps, classes
// and colours to every later test, so a map drawn later shows the earlier test's legend.
class KeptPreferences : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    CPVN4App& app = GetApp();
    records_ = app;
    lists_.colorRamps = Copies(app.colorRamps);
    lists_.predefinedLegends = Copies(app.predefinedLegends);
    lists_.predefinedWVLegends = Copies(app.predefinedWVLegends);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    CPVN4App& app = GetApp();
    static_cast<StoredPreferences&>(app) = *records_;
    static_cast<PreferenceLists&>(app) = std::move(lists_);
    records_.reset();
  }
  std::optional<StoredPreferences> records_;
  PreferenceLists lists_;
};

struct AddKeptPreferences {
  AddKeptPreferences() { ::testing::UnitTest::GetInstance()->listeners().Append(new KeptPreferences); }
} const kKeptPreferences;

}  // namespace
