#include "engine/render/JpegDecoder.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace engine {
namespace {

// Far more than any real picture has; a crafted progressive file can hold
// thousands of tiny scans, each a full pass over the coefficients.
constexpr int kMaxScans = 256;
// The coefficient buffers of a progressive 8192 x 8192 picture fit in this.
constexpr long kMaxWorkBytes = 512L << 20;

struct ErrorHandler {
    jpeg_error_mgr base;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

ErrorHandler* handlerOf(j_common_ptr cinfo) { return reinterpret_cast<ErrorHandler*>(cinfo->err); }

[[noreturn]] void fail(j_common_ptr cinfo) {
    ErrorHandler* h = handlerOf(cinfo);
    (*cinfo->err->format_message)(cinfo, h->message);
    std::longjmp(h->jump, 1);
}

void onMessage(j_common_ptr cinfo, int level) {
    // Warnings are tolerated but one: the data ended early, and the library would pad
    // the rest of the picture with grey.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) fail(cinfo);
}

void onProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) {
        ErrorHandler* h = handlerOf(cinfo);
        std::snprintf(h->message, sizeof h->message, "more than %d scans", kMaxScans);
        std::longjmp(h->jump, 1);
    }
}

}  // namespace

bool JpegDecoder::isJpeg(const uint8_t* data, size_t size) {
    return data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// Only plain C objects live in this function's frame: a longjmp out of the library
// must not skip a destructor.
bool JpegDecoder::decode(const uint8_t* data, size_t size, int maxSide, int& width, int& height,
                         std::vector<uint8_t>& rgba, std::string& why) {
    rgba.clear();
    width = height = 0;
    jpeg_decompress_struct cinfo;
    ErrorHandler handler;
    cinfo.err = jpeg_std_error(&handler.base);
    handler.base.error_exit = fail;
    handler.base.emit_message = onMessage;
    handler.message[0] = '\0';
    if (setjmp(handler.jump)) {
        jpeg_destroy_decompress(&cinfo);
        why = handler.message;
        rgba.clear();
        width = height = 0;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxWorkBytes;
    handler.progress.progress_monitor = onProgress;
    cinfo.progress = &handler.progress;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > static_cast<JDIMENSION>(maxSide) ||
        cinfo.image_height > static_cast<JDIMENSION>(maxSide)) {
        std::snprintf(handler.message, sizeof handler.message, "refused %ux%u image (largest side allowed %d)",
                      cinfo.image_width, cinfo.image_height, maxSide);
        std::longjmp(handler.jump, 1);
    }
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    const size_t stride = static_cast<size_t>(cinfo.output_width) * 4;
    rgba.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rgba.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    width = static_cast<int>(cinfo.output_width);
    height = static_cast<int>(cinfo.output_height);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace engine
