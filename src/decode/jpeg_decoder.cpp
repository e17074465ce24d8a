// JPEG through libjpeg-turbo, as far as the area needs: columns past it are
// cropped away, rows below it never decoded. A progressive (or other
// multi-scan) picture keeps all its coefficients in memory: that memory and
// the number of scans are bounded, as libjpeg-turbo advises for untrusted
// input. Data that ends early, or a marker inside a scan's data, is an error
// (libjpeg would fill the rest with grey); a file missing only its EOI
// marker, with every pixel whole, is read.
#include "decoders.h"
#include "picture_end.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <jerror.h>

namespace bitloom {
namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool endOfFile;        // the data ran out (libjpeg then reads as if EOI came)
    bool hitMarker;        // a scan's data stopped before the pixels it holds
    bool tooManyScans;
    // A code no table holds: libjpeg decodes on with zeros, giving pixels
    // that differ with how much data it has buffered past the scan.
    bool badCode;
};

struct Progress {
    jpeg_progress_mgr base;
    ErrorManager* errors;
};

}  // namespace

Decoded DecodeJpeg(std::string_view bytes, ReadArea area) {
    // libjpeg reads damaged scan data differently with more bytes buffered
    // after it: what follows EOI is never given, so a file and the same
    // picture read from a stream (to EOI) give the same pixels.
    if (const size_t end = PictureEnd().Find(bytes)) bytes = bytes.substr(0, end);
    ErrorManager errors{};
    jpeg_decompress_struct jpeg{};
    jpeg.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = [](j_common_ptr c) {
        auto* e = reinterpret_cast<ErrorManager*>(c->err);
        (*c->err->format_message)(c, e->message);
        longjmp(e->jump, 1);
    };
    errors.base.emit_message = [](j_common_ptr c, int level) {
        if (level >= 0) return;
        auto* e = reinterpret_cast<ErrorManager*>(c->err);
        if (c->err->msg_code == JWRN_JPEG_EOF) e->endOfFile = true;
        if (c->err->msg_code == JWRN_HIT_MARKER) e->hitMarker = true;
        if (c->err->msg_code == JWRN_HUFF_BAD_CODE) e->badCode = true;
    };
    Progress progress{};
    progress.errors = &errors;
    progress.base.progress_monitor = [](j_common_ptr c) {
        auto* d = reinterpret_cast<j_decompress_ptr>(c);
        if (d->input_scan_number > kMaxJpegScans) {
            reinterpret_cast<Progress*>(c->progress)->errors->tooManyScans = true;
            ERREXIT(c, JERR_NOT_COMPILED);  // any error ends it; the flag says why
        }
    };
    std::optional<PixelSurface> surface;
    std::vector<JSAMPLE> row;
    auto failure = [&](const std::string& reason) {
        jpeg_destroy_decompress(&jpeg);
        return Error{"cannot decode the JPEG picture (" + reason + ")"};
    };
    if (setjmp(errors.jump)) {
        if (errors.tooManyScans)
            return failure("more than " + std::to_string(kMaxJpegScans) + " scans");
        if (errors.base.msg_code == JERR_NO_BACKING_STORE || errors.base.msg_code == JERR_OUT_OF_MEMORY) {
            jpeg_destroy_decompress(&jpeg);
            return Error{"picture too large: a JPEG of " + std::to_string(jpeg.image_width) + " x " +
                           std::to_string(jpeg.image_height) + " pixels in several scans needs more than " +
                           std::to_string(kMaxJpegMemory >> 20) + " MB"};
        }
        return failure(errors.message);
    }
    jpeg_create_decompress(&jpeg);
    // A multi-scan picture's coefficients are one large buffer; past this it is refused.
    jpeg.mem->max_memory_to_use = static_cast<long>(kMaxJpegMemory);
    jpeg.progress = &progress.base;
    jpeg_mem_src(&jpeg, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&jpeg, TRUE);
    if (std::string error = CheckDimensions(jpeg.image_width, jpeg.image_height); !error.empty()) {
        jpeg_destroy_decompress(&jpeg);
        return Error{error};
    }
    const bool cmyk = jpeg.jpeg_color_space == JCS_CMYK || jpeg.jpeg_color_space == JCS_YCCK;
    jpeg.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGB;
    jpeg_start_decompress(&jpeg);  // a multi-scan picture is read whole here
    surface.emplace(AreaSurface(jpeg.output_width, jpeg.output_height, area));
    const int w = surface->Width();
    if (static_cast<JDIMENSION>(w) < jpeg.output_width) {
        JDIMENSION left = 0, width = static_cast<JDIMENSION>(w);
        jpeg_crop_scanline(&jpeg, &left, &width);  // widens to whole blocks, from column 0
    }
    row.resize(static_cast<size_t>(jpeg.output_width) * jpeg.output_components);
    for (int y = 0; y < surface->Height() && !errors.hitMarker; ++y) {
        JSAMPROW rows[1] = {row.data()};
        if (jpeg_read_scanlines(&jpeg, rows, 1) != 1) errors.hitMarker = true;
        ColorRef* out = surface->Row(y);
        for (int x = 0; x < w; ++x) {
            const JSAMPLE* p = row.data() + static_cast<size_t>(x) * jpeg.output_components;
            if (cmyk) {  // Adobe's inverted CMYK: each channel times K, to the nearest level
                const int k = p[3];
                auto times = [k](int c) { return (c * k + 127) / 255; };
                out[x] = static_cast<ColorRef>(times(p[0]) | (times(p[1]) << 8) | (times(p[2]) << 16));
            } else {
                out[x] = static_cast<ColorRef>(p[0] | (p[1] << 8) | (p[2] << 16));
            }
        }
    }
    // The end of the data alone is no fault when every pixel was whole: one
    // scan decoded without running dry, or, in a progressive picture, every
    // coefficient refined to its last bit.
    bool whole = !errors.hitMarker;
    if (whole && errors.endOfFile && jpeg_has_multiple_scans(&jpeg)) {
        whole = jpeg.progressive_mode && jpeg.coef_bits;
        for (int c = 0; whole && c < jpeg.num_components; ++c)
            for (int k = 0; k < DCTSIZE2; ++k)
                if (jpeg.coef_bits[c][k] != 0) whole = false;
    }
    jpeg_abort_decompress(&jpeg);
    jpeg_destroy_decompress(&jpeg);
    if (errors.badCode) return Error{"cannot decode the JPEG picture (a scan holds a code its tables do not)"};
    if (!whole) return Error{"cannot decode the JPEG picture (the data ends early or a scan is cut short)"};
    return std::move(*surface);
}

}  // namespace bitloom
