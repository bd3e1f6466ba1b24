/*
 * Decompresses one Brotli stream into a byte vector under a hard output limit. The whole input is
 * fed to a single streaming decoder while the output grows in chunks. The decoder state is held by
 * a unique_ptr with a custom deleter, so it is destroyed on every return path.
 */
#include "assets/brotli_decoder.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace corvane {
namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

Result<Bytes> brotli_decompress(std::span<const std::uint8_t> compressed, std::size_t max_output) {
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> state(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!state)
        return Err("brotli: out of memory");

    Bytes out;
    std::size_t available_in = compressed.size();
    const std::uint8_t* next_in = compressed.data();
    // The first chunk is four times the input size, kept between 4 KiB and 1 MiB. For example, 500
    // input bytes give 4096, and 1 MB of input gives 1 MiB.
    std::size_t chunk = std::clamp<std::size_t>(compressed.size() * 4, 4096, 1 << 20);
    for (;;) {
        std::size_t produced = out.size();
        // One byte beyond the limit lets an over-long stream show itself.
        std::size_t room = std::min(chunk, max_output + 1 - produced);
        out.resize(produced + room);
        std::uint8_t* next_out = out.data() + produced;
        std::size_t available_out = room;
        BrotliDecoderResult result = BrotliDecoderDecompressStream(
            state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        // available_out counts the room the decoder left unused, so this shrinks the vector to the
        // bytes actually written.
        out.resize(produced + room - available_out);
        // For example, with max_output 10 the room never exceeds 11 bytes, and an eleventh byte of
        // output lands here.
        if (out.size() > max_output)
            return Err("brotli: output exceeds the size limit");
        switch (result) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                // Bytes that remain after a complete stream are rejected rather than ignored.
                if (available_in != 0)
                    return Err("brotli: data after the end of the stream");
                return out;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                // The chunk doubles up to 16 MiB, but the room for each pass is still capped by
                // the limit above.
                chunk = std::min<std::size_t>(chunk * 2, 16 << 20);
                break;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
                // The whole input was supplied at once, so a request for more input means the
                // stream was cut short.
                return Err("brotli: truncated stream");
            case BROTLI_DECODER_RESULT_ERROR:
            default:
                return Err(std::string("brotli: ") +
                           BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state.get())));
        }
    }
}

}  // namespace corvane
