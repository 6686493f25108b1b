// How far the conversion under way has come, for a front end that shows it while the converter
// runs in its process (the tools themselves print percentages). One observer at a time.
#pragma once

class ConverterProgress {
public:
    virtual ~ConverterProgress() = default;
    // percent of the pass under way: 0 to 100; a converter that reads its input several times
    // starts again at 0 for each pass.
    virtual void OnConverterProgress(int percent) = 0;
};

// The observer of the conversions from now on, null for none; returns the one before.
ConverterProgress* SetConverterProgress(ConverterProgress* observer);
// Tells the observer, if there is one. Called where each converter reports its progress.
void ReportConverterProgress(int percent);
