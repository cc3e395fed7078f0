// Written by tools/update-integrity from the files in data/; do not edit by hand.
#include "shell/integrity_table.h"

const IntegrityExpectation shipped_integrity = {
    // byte sums of Levels/1.mvk .. Levels/4.mvk
    {16408, 15419, 15910, 14470},
    // sizes of Grafiken/<n>.png for n = 101 102 103 104 105 106 107 108 109 110 111 112 113 114 115 116 117 118 119 123 124 421 439
    {5353, 5412, 5420, 5438, 5377, 5254, 5361, 5360,
     5347, 5300, 5266, 5259, 5268, 5030, 4915, 5151,
     5286, 5378, 5384, 9487, 10295, 3744, 3778},
};
