// DOS services through the runtime: console keys, clock, files, output,
// end of process, I/O ports.
#pragma once

#include <cstdint>

// 1 when a key is waiting (the key stays waiting), else 0.
int KeyWaiting();
// Reads one key without echo: its character code; an extended key gives 0
// and the next call gives its scan code.
int ReadKey();

// Milliseconds since program start, in steps of 10 ms.
uint32_t ClockMs();
// Gives the processor away for about `ms` milliseconds.
void SleepMs(uint32_t ms);

// Files, opened read-only in binary mode relative to the current directory.
// A backslash in a name is a directory separator, as on DOS.
int FileOpen(const char* name);                          // handle, or -1
int32_t FileRead(int handle, void* buffer, int32_t count);  // bytes read, -1 on error
int FileSeek(int handle, int32_t position);              // 0, or -1 on error
int32_t FileLength(int handle);                          // bytes, or -1
void FileClose(int handle);
int64_t FileStamp(const char* name);  // changes whenever the file is written; -1 when none

// Text in code page 437 on standard output / standard error.
void WriteStdout(const char* text);
void WriteStderr(const char* text);

// Ends the program at once with `status`.
[[noreturn]] void ExitProcess(int status);

// The title of the program's window, in UTF-8, as a program running in a
// window of a multitasking system sets it.
void SetWindowTitle(const char* utf8);
// Reads an 8-bit I/O port.
uint8_t PortIn(uint16_t port);

// 1 once a request to leave has come from outside the program (its window
// closed, Ctrl+C, SIGTERM), else 0.
int LeaveRequested();
