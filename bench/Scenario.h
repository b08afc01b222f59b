// A benchmark scenario: a named workload that yields one or more rows of the table. A scenario whose
// feature is not part of this build is listed as pending, with the reason, and never run.
#pragma once

#include "app/Session.h"
#include "bench/BenchSupport.h"
#include "capture/ScreenSnapshot.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bench {

struct Scenario {
    std::string name;
    std::string description;
    std::string pending; // empty when the scenario can run
    std::function<std::vector<Row>(const Options&)> run;
};

void AddCaptureScenarios(std::vector<Scenario>& list);
void AddViewerScenarios(std::vector<Scenario>& list);
void AddFavoriteScenarios(std::vector<Scenario>& list);
void AddDayScenarios(std::vector<Scenario>& list);
void AddEditorScenarios(std::vector<Scenario>& list);

// The figures measure the capture's own cost, so the wait for the minimised frame is left out.
struct NoSnapshotWait {
    DWORD saved = g_snapshotWaitMs;
    NoSnapshotWait() { g_snapshotWaitMs = 0; }
    ~NoSnapshotWait() { g_snapshotWaitMs = saved; }
};

// The main frame as the application starts it, in a private working directory (its own imagedata.db),
// shown and painted.
class FrameFixture {
public:
    explicit FrameFixture(const std::wstring& name, bool createWorkDir = true);
    ~FrameFixture();
    FrameFixture(const FrameFixture&) = delete;
    FrameFixture& operator=(const FrameFixture&) = delete;

    app::Session& Session() { return *session; }
    CKVFrameWnd& Frame() { return session->Frame(); }
    HWND Handle() const { return session->Frame().Handle(); }

private:
    std::unique_ptr<WorkDir> workDir;
    std::unique_ptr<app::Session> session;
};

// Restores the frame, brings it to the front and waits until it is painted.
void RestoreFrame(CKVFrameWnd& frame);

// The start-up that the child process runs: the application's initialisation and frame, pumped until
// the first picture is on the screen; prints "<qpc at first paint> <private bytes> <working set>" and
// exits. With `frame` false it reports at once: the cost of starting a process at all.
int RunStartupChild(bool frame);

} // namespace bench
