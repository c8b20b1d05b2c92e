/*
 * Decodes the source into a surface, saves that as a JPEG beside the target, then renames it into
 * place, so a failed save leaves an existing target untouched.
 */
#include "platform/render/JpegWriter.h"

#include <SDL_image.h>

#include <cstdio>

#include "platform/AssetFiles.h"

namespace engine {

bool WriteJpegCopy(const std::string& source, const std::string& target, int quality, std::string* error) {
    SDL_RWops* stream = AssetFiles::Open(source);
    SDL_Surface* picture = stream ? IMG_Load_RW(stream, 1) : nullptr;
    if (!picture) {
        if (error) *error = std::string("cannot read ") + source + ": " + IMG_GetError();
        return false;
    }
    const std::string temporary = target + ".tmp";
    const bool written = IMG_SaveJPG(picture, temporary.c_str(), quality) == 0;
    SDL_FreeSurface(picture);
    // A failed save may leave a partial temporary file, so both failures end by removing it.
    if (!written || std::rename(temporary.c_str(), target.c_str()) != 0) {
        if (error) *error = std::string("cannot write ") + target + ": " + IMG_GetError();
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
