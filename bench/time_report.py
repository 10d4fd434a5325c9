"""Reads what `/usr/bin/time -v` wrote about one run, for the comparison scripts beside this file."""
import re


def wall_and_peak(path):
    """The run's wall time in seconds and its peak resident memory in MiB."""
    text = open(path).read()
    clock = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (\S+)", text).group(1)
    seconds = 0.0
    for part in clock.split(":"):
        seconds = seconds * 60 + float(part)
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1)) / 1024
    return seconds, peak
