/*
 * Converts GDK's logical monitor geometry into the JSON shape sent to pages. Each coordinate is
 * multiplied by the monitor's integer scale factor and rounded to a whole pixel.
 */
#include "groups/geometry.h"

#include <cmath>

namespace corvane::gtk {

Json physical_position(double x, double y, int scale) {
    // std::lround rounds halves away from zero, so x = 10.5 at scale 1 gives 11 and -0.5 gives -1.
    return {{"x", std::lround(x * scale)}, {"y", std::lround(y * scale)}};
}

Json physical_size(double width, double height, int scale) {
    return {{"width", std::lround(width * scale)}, {"height", std::lround(height * scale)}};
}

// A monitor 1920x1080 logical pixels in size at scale 2 reports a size of 3840x2160 and a
// scaleFactor of 2.0.
Json monitor_json(GdkMonitor* monitor) {
    const int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    GdkRectangle work;
    gdk_monitor_get_workarea(monitor, &work);
    const char* model = gdk_monitor_get_model(monitor);
    const char* maker = gdk_monitor_get_manufacturer(monitor);
    // The model string is preferred, the manufacturer is the fallback, and the name is null when
    // GDK reports neither.
    Json name = model ? Json(model) : maker ? Json(maker) : Json();
    return {
        {"name", name},
        {"position", physical_position(area.x, area.y, scale)},
        {"size", physical_size(area.width, area.height, scale)},
        {"workArea",
         {{"position", physical_position(work.x, work.y, scale)},
          {"size", physical_size(work.width, work.height, scale)}}},
        {"scaleFactor", static_cast<double>(scale)},
    };
}

}  // namespace corvane::gtk
