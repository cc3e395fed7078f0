// The header of named picture and sound numbers, made from the generator's tables.
#pragma once

#include <string>
#include <vector>

#include "assets.h"

namespace assetgen {

// The text of shell/asset_numbers.h; false (and why in error) when a name is given
// twice or names a number the generator does not make.
bool numbers_header(const std::vector<PictureSpec>& pictures, const std::vector<SoundSpec>& sounds,
                    std::string& text, std::string& error);

}  // namespace assetgen
