"""Reads what `/usr/bin/time -v` wrote about one run, for the comparison scripts beside this file."""
import re


def wall_and_peak(path):
    """The run's wall time in seconds (to the nanosecond where the run was timed so, else as /usr/bin/time
    shows it) and its peak resident memory in MiB."""
    text = open(path).read()
    precise = re.search(r"Wall time in nanoseconds: (\d+)", text)
    if precise:
        seconds = int(precise.group(1)) / 1e9
    else:
        clock = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (\S+)", text).group(1)
        seconds = 0.0
        for part in clock.split(":"):
            seconds = seconds * 60 + float(part)
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1)) / 1024
    return seconds, peak


def processor_seconds(path):
    """The processor time the run used, user and system together, in seconds: beside the wall time it shows
    what work a program hides behind threads of its own."""
    text = open(path).read()
    user = float(re.search(r"User time \(seconds\): (\S+)", text).group(1))
    system = float(re.search(r"System time \(seconds\): (\S+)", text).group(1))
    return user + system
