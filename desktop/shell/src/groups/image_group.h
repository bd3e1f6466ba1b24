#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <memory>

#include "groups/command_table.h"
#include "groups/group_services.h"
#include "platform/gtk/gobject_ptr.h"

namespace corvane::gtk {

// An image held for a page: straight (not premultiplied) RGBA, 8 bits a channel, rows top to
// bottom with no padding.
class Image : public Resource {
  public:
    Image(std::uint32_t width, std::uint32_t height, Bytes rgba)
        : width_(width), height_(height), rgba_(std::move(rgba)) {}

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    const Bytes& rgba() const { return rgba_; }
    GObjectPtr<GdkPixbuf> to_pixbuf() const;

  private:
    std::uint32_t width_;
    std::uint32_t height_;
    Bytes rgba_;
};

// Copies any pixbuf into an Image.
std::shared_ptr<Image> image_from_pixbuf(GdkPixbuf* pixbuf);

// The `image` group: images from raw pixels, encoded bytes (PNG, JPEG and the other formats
// gdk-pixbuf reads) or a file; their size and pixels.
class ImageGroup : public CommandTable {
  public:
    explicit ImageGroup(std::shared_ptr<GroupServices> services);

  private:
    std::shared_ptr<GroupServices> services_;
};

}  // namespace corvane::gtk
