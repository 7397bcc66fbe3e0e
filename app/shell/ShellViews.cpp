#include "ShellViews.h"

#include "ShellPlaceholders.h"

namespace shellviews {

namespace {

struct Registry {
  IShellViewFactory* factory = nullptr;
  IProjectPaneView* project = nullptr;
  IRunParamView* runParam = nullptr;
  IStatisticsPane* statistics = nullptr;
  IOsciView* osciView = nullptr;
  IOsciListBar* osciListBar = nullptr;
};

Registry& Views() {
  static Registry registry;
  return registry;
}

template <class T>
void ForgetIf(T*& slot, T* view) {
  if (slot == view) slot = nullptr;
}

}  // namespace

IShellViewFactory* Factory() {
  static CPlaceholderViewFactory placeholders;
  return Views().factory ? Views().factory : &placeholders;
}
void SetFactory(IShellViewFactory* factory) { Views().factory = factory; }

IProjectPaneView* ProjectView() { return Views().project; }
void SetProjectView(IProjectPaneView* view) { Views().project = view; }
IRunParamView* RunParam() { return Views().runParam; }
void SetRunParam(IRunParamView* view) { Views().runParam = view; }
IStatisticsPane* Statistics() { return Views().statistics; }
void SetStatistics(IStatisticsPane* view) { Views().statistics = view; }
IOsciView* OsciView() { return Views().osciView; }
void SetOsciView(IOsciView* view) { Views().osciView = view; }
IOsciListBar* OsciListBar() { return Views().osciListBar; }
void SetOsciListBar(IOsciListBar* bar) { Views().osciListBar = bar; }

bool IsOsciRunning() {
  const IOsciView* view = OsciView();
  return view && view->IsRunning();
}

void Forget(IProjectPaneView* view) { ForgetIf(Views().project, view); }
void Forget(IRunParamView* view) { ForgetIf(Views().runParam, view); }
void Forget(IStatisticsPane* view) { ForgetIf(Views().statistics, view); }
void Forget(IOsciView* view) { ForgetIf(Views().osciView, view); }
void Forget(IOsciListBar* bar) { ForgetIf(Views().osciListBar, bar); }

}  // namespace shellviews
