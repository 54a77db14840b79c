#pragma once
// The converter's forms place their components through the form layer's one Place.
#include "ui/place.h"

using ui::Place;
