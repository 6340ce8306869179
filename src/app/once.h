#pragma once

// kavo --once: the round of the current hour on a QCoreApplication that
// exists already, without any window, then the exit status: 0 when every
// download started ended OK, 1 otherwise or when the schedule cannot be
// created or read. Each failed download is one line on stderr: its address,
// its target and why.
int runOnce();
