/*
 * Decodes PNG data in two libpng steps: the header gives the size, which is checked against the
 * caller's limit, and then the pixels are read as RGBA.
 */
#include "engine/render/PngDecoder.h"

#include <png.h>

#include <cstring>

namespace engine {

bool PngDecoder::isPng(const uint8_t* data, size_t size) {
    // The length is tested first because the signature check reads eight bytes.
    return data && size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

bool PngDecoder::decode(const uint8_t* data, size_t size, int maxSide, int& width, int& height,
                        std::vector<uint8_t>& rgba, std::string& why) {
    // Outputs are reset up front, so a failed call does not leave values from an earlier picture.
    rgba.clear();
    width = height = 0;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // libpng frees the image itself whenever begin or finish fails.
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        why = image.message;
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(maxSide) ||
        image.height > static_cast<png_uint_32>(maxSide)) {
        why = "refused " + std::to_string(image.width) + "x" + std::to_string(image.height) +
              " image (largest side allowed " + std::to_string(maxSide) + ")";
        // Begin succeeded, so libpng still holds its state and it must be freed by hand on this
        // path.
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    // Four bytes per pixel: a 3x2 picture takes 24. The side check above bounds this allocation.
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        why = image.message;
        rgba.clear();
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

}  // namespace engine
