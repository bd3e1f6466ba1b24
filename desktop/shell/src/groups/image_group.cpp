/*
 * Implements the `image` group. It turns raw RGBA arrays, encoded bytes or image files into Image
 * resources filed under the calling web view, and it reads an image's size or pixels back by
 * resource id. Every path ends in the same layout of tightly packed straight RGBA rows. That
 * layout comes either from checking the page's array against the width and height, or from copying
 * a gdk-pixbuf through image_from_pixbuf. Lookups pass the calling web view's label together with
 * the id.
 */
#include "groups/image_group.h"

#include <cstring>
#include <limits>

#include "platform/gtk/gerror_text.h"

namespace corvane::gtk {
namespace {

// Larger images are refused before any memory is taken for them.
constexpr std::uint64_t kMaxPixels = 64ull * 1024 * 1024;

// Reads a JSON array of integers into bytes, and any element that is not an integer from 0 to 255
// rejects the whole array; for example, [0, 255] gives two bytes, while [256] or [1.5] is an error
// naming that element's type.
Result<Bytes> read_byte_array(const ArgumentReader& args, std::string_view name) {
    CORVANE_TRY(value, args.json(name));
    auto invalid = [&](const Json& found) {
        return Err("invalid args `" + std::string(name) + "` for command `" + args.command() +
                   "`: invalid type: " + describe_json_type(found) + ", expected a byte array");
    };
    if (!value.is_array())
        return invalid(value);
    Bytes bytes;
    bytes.reserve(value.size());
    for (const Json& element : value) {
        if (!(element.is_number_unsigned() || element.is_number_integer()) ||
            element.get<std::int64_t>() < 0 || element.get<std::int64_t>() > 255)
            return invalid(element);
        bytes.push_back(static_cast<std::uint8_t>(element.get<std::int64_t>()));
    }
    return bytes;
}

Result<std::uint32_t> read_rid(const ArgumentReader& args) {
    return args.u32("rid");
}

}  // namespace

GObjectPtr<GdkPixbuf> Image::to_pixbuf() const {
    // g_bytes_new copies the pixels; the pixbuf takes its own reference to the GBytes, so
    // releasing the local one on return is fine.
    OwnedPtr<GBytes, g_bytes_unref> bytes(g_bytes_new(rgba_.data(), rgba_.size()));
    // Built with 8 bits a sample, alpha, and a rowstride of width*4, which matches the unpadded
    // layout of the stored rows.
    return GObjectPtr<GdkPixbuf>(gdk_pixbuf_new_from_bytes(
        bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(width_),
        static_cast<int>(height_), static_cast<int>(width_ * 4)));
}

std::shared_ptr<Image> image_from_pixbuf(GdkPixbuf* source) {
    // Adding alpha without keying out a colour yields a 4-channel copy even from an RGB source, so
    // the copy loop can always take 4 bytes a pixel.
    GObjectPtr<GdkPixbuf> rgba(gdk_pixbuf_add_alpha(source, FALSE, 0, 0, 0));
    const auto width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(rgba.get()));
    const auto height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(rgba.get()));
    const int stride = gdk_pixbuf_get_rowstride(rgba.get());
    const guint8* pixels = gdk_pixbuf_read_pixels(rgba.get());
    Bytes out(std::size_t{width} * height * 4);
    // Rows are copied one by one because the pixbuf's rowstride may hold padding beyond the
    // width*4 useful bytes of a row.
    for (std::uint32_t row = 0; row < height; ++row)
        std::memcpy(out.data() + std::size_t{row} * width * 4, pixels + std::size_t{row} * stride,
                    std::size_t{width} * 4);
    return std::make_shared<Image>(width, height, std::move(out));
}

ImageGroup::ImageGroup(std::shared_ptr<GroupServices> services) : services_(std::move(services)) {
    add("new", [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(rgba, read_byte_array(args, "rgba"));
        CORVANE_TRY(width, args.u32("width"));
        CORVANE_TRY(height, args.u32("height"));
        // Computed in 64 bits so width*height cannot overflow; 8192x8192 is exactly kMaxPixels and
        // passes, while 8193x8192 is refused.
        const std::uint64_t pixels = std::uint64_t{width} * height;
        if (width == 0 || height == 0 || pixels > kMaxPixels)
            return Err("an image of " + std::to_string(width) + "x" + std::to_string(height) +
                       " pixels is not supported");
        // The array must match exactly; for example, a 2x2 image needs 16 bytes, and 15 or 17 are
        // refused.
        if (rgba.size() != pixels * 4)
            return Err("expected " + std::to_string(pixels * 4) + " bytes of RGBA for " +
                       std::to_string(width) + "x" + std::to_string(height) + " pixels, got " +
                       std::to_string(rgba.size()));
        return Json(
            services_->add_resource(call, std::make_shared<Image>(width, height, std::move(rgba))));
    });
    add("from_bytes", [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(bytes, read_byte_array(args, "bytes"));
        GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
        GErrorPtr error;
        GErrorPtr close_error;
        // The write fills `error`, and close reuses that slot only when the write succeeded, since
        // a GError slot must be empty before it is set.
        const bool written =
            gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), error.out());
        // The loader is closed in every case; a write error is the one worth reporting.
        const bool closed =
            gdk_pixbuf_loader_close(loader.get(), written ? error.out() : close_error.out());
        if (!written || !closed)
            return Err("the bytes are not an image that can be read: " + gerror_text(error.get()));
        // The loader keeps ownership of this pixbuf, so it is not wrapped; image_from_pixbuf
        // copies it before the loader is released on return.
        GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
        if (!pixbuf)
            return Err(std::string("the bytes are not an image that can be read"));
        return Json(services_->add_resource(call, image_from_pixbuf(pixbuf)));
    });
    add("from_path", [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(path, args.string("path"));
        GErrorPtr error;
        // gdk_pixbuf_new_from_file gives a new reference, which is wrapped and released after the
        // copy is taken.
        GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_file(path.c_str(), error.out()));
        if (!pixbuf)
            return Err("cannot read an image from `" + path + "`: " + gerror_text(error.get()));
        return Json(services_->add_resource(call, image_from_pixbuf(pixbuf.get())));
    });
    add("size", [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(rid, read_rid(args));
        // The lookup uses the caller's web view label and the id; the third text names the
        // expected kind in the error.
        CORVANE_TRY(image, services_->resources().get<Image>(call.webview_label, rid, "an image"));
        return Json{{"width", image->width()}, {"height", image->height()}};
    });
    // Registered through add_bytes, so the pixels go back as raw bytes rather than as a JSON array
    // of numbers.
    add_bytes("rgba", [this](const Call& call, const ArgumentReader& args) -> Result<Bytes> {
        CORVANE_TRY(rid, read_rid(args));
        CORVANE_TRY(image, services_->resources().get<Image>(call.webview_label, rid, "an image"));
        return image->rgba();
    });
}

}  // namespace corvane::gtk
