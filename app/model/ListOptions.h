// The options every probe of a file list reads. The application owns one and may change it at any
// time: each probe sees the values set last.
#pragma once

struct ListOptions {
    int checkFormat = 0;  // "check midi file format": 1 reads each file to its end, 0 its header only
};
