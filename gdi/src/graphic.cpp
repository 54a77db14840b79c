/*
 * Gives persistent objects double-dispatch assignment, and gives graphics file loading, saving and
 * change notification. Assign asks the source to AssignTo the target. The base AssignTo turns this
 * into an EConvertError naming both classes, or "nil" for a null source.
 */
#include "gdi/graphic.h"

#include "gdi/exceptions.h"

void TPersistent::Assign(const TPersistent* source) {
  if (source) {
    source->AssignTo(this);
    return;
  }
  AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest) const { dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* source) const {
  const std::string from = source ? source->ClassName() : "nil";
  throw EConvertError("Cannot assign a " + from + " to a " + ClassName());
}

void TGraphic::LoadFromFile(const std::filesystem::path& path) {
  TFileStream stream(path, TFileMode::fmOpenRead);
  LoadFromStream(stream);
}

void TGraphic::SaveToFile(const std::filesystem::path& path) {
  TFileStream stream(path, TFileMode::fmCreate);
  SaveToStream(stream);
}

void TGraphic::Changed() {
  modified_ = true;
  // Modified is set before OnChange runs, so a handler already sees it.
  if (OnChange) OnChange(this);
}

void TGraphic::Progress(TPersistent* sender, TProgressStage stage, int percentDone, bool redrawNow,
                        const TRect& r, const std::string& msg) {
  if (OnProgress) OnProgress(sender, stage, percentDone, redrawNow, r, msg);
}
