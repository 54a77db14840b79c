#pragma once
// A still picture file of one of the dialog's formats, written from the work image with the write
// parameters that the format and its options set. The parameters belong to the work image and
// persist: what a format does not set keeps what the last write left.
#include <string>

#include "engine/conversion_names.h"

class TImageEnView;
struct TStillOptions;

// Raises the writer's failure. The animated GIF is no still: for it nothing is written.
void WriteStill(TImageEnView& work, TOutputFormat format, const TStillOptions& options, const std::string& name);
