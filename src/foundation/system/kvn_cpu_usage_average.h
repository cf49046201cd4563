// The running mean of the program's own CPU usage, which the OSC live sign
// reports: every call of average_process_cpu_usage takes one sample of the
// program's process (percent of one processor since the previous call; the
// first sample of the run is 0) and answers the mean of all samples so far.
//
// Threads: GUI thread only (the OSC object's per-frame pump); the measuring
// object and the mean are process-wide and unlocked.
#pragma once

// The mean of samples added so far, in single precision as the live sign
// has always reported it.
class kvn_cpu_usage_average {
public:
    // Adds one sample and answers the mean including it.
    float add(float sample);

private:
    float sum_ = 0.0f;
    int count_ = 1;
};

float average_process_cpu_usage();
