// The screenshot tool's collection run: a large generated directory browsed, re-sorted and
// converted in the window, with the times printed and the screen saved at each step.
#pragma once

class QDir;

// Writes files MIDI files into a temporary directory and drives the application through them;
// the PNG images go into output. The process exit code.
int RunCollectionScreenshots(const QDir& output, int files);
