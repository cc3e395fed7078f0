// The values the shipped data files have: the byte sums of Levels/1.mvk .. 4.mvk and the
// sizes of the tested pictures. Written by tools/update-integrity from the files in data/;
// tests/levels keeps the two equal.
#pragma once

#include "shell/integrity.h"

extern const IntegrityExpectation shipped_integrity;
