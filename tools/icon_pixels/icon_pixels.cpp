// Writes the C++ source of the default window icon: a PNG decoded into straight (not
// premultiplied) RGBA rows, top to bottom.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ICON.png OUTPUT.cpp\n", argv[0]);
        // Exit status 2 marks wrong usage and 1 marks a read or write failure.
        return 2;
    }
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(argv[1], &error);
    if (!pixbuf) {
        std::fprintf(stderr, "icon_pixels: %s: %s\n", argv[1],
                     error ? error->message : "unreadable");
        if (error)
            g_error_free(error);
        return 1;
    }
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    // Rows may be padded, so each row starts `stride` bytes after the previous one rather than
    // width * channels.
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || (channels != 3 && channels != 4)) {
        std::fprintf(stderr, "icon_pixels: %s: expected 8-bit RGB or RGBA\n", argv[1]);
        g_object_unref(pixbuf);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::trunc);
    out << "#include \"config/default_icon.h\"\n\nnamespace corvane::generated {\nnamespace {\n"
        << "constexpr unsigned char kPixels[] = {";
    for (int y = 0; y < height; ++y) {
        out << "\n   ";
        for (int x = 0; x < width; ++x) {
            const guchar* p = pixels + y * stride + x * channels;
            // Four bytes are always written per pixel, with RGB input getting alpha 255, so a 2x2
            // RGB icon produces 16 values.
            for (int c = 0; c < 4; ++c)
                out << ' ' << static_cast<int>(c < channels ? p[c] : 255) << ',';
        }
    }
    out << "\n};\n}  // namespace\n\nIconPixels default_window_icon() {\n"
        << "    return {" << width << ", " << height << ", kPixels};\n}\n\n"
        << "}  // namespace corvane::generated\n";
    g_object_unref(pixbuf);
    // An output file that failed to open or write is only detected here, through the stream state.
    return out.good() ? 0 : 1;
}
