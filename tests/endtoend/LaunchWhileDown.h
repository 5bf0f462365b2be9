#pragma once
// A start against a service that is down, with the window's first frame late: the launch's requests fail in
// the window's first turn, after its host has marked it as about to show and before anything is drawn (only
// the run loop turns meanwhile, not the window's frames), as when the start keeps the main thread busy; on a
// slow start the first frame comes a while later still.
namespace veltrin::endtoend {

class ScenarioChild;

// Called before the window's driver runs. `lateness`: the seconds the first frame comes after the failures.
// A window drawn before the failures landed is reported to the parent as a failure.
void stageLaunchFailuresBeforeFirstFrame(ScenarioChild& child, double lateness);

}  // namespace veltrin::endtoend
