#pragma once

#include <gtk/gtk.h>

#include "bridge/call.h"

namespace corvane::gtk {

// Positions and sizes cross the bridge in physical pixels: logical values times the scale.
Json physical_position(double x, double y, int scale);
Json physical_size(double width, double height, int scale);

// {name, position, size, workArea {position, size}, scaleFactor}, in physical pixels.
Json monitor_json(GdkMonitor* monitor);

}  // namespace corvane::gtk
