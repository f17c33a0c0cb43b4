/*
 * Forwards each DOS-style service to the machine returned by Machine::Current(), so a machine must
 * be current before any of these calls. Boolean answers become 1 or 0 for callers that expect
 * ints.
 */
#include "platform/dos.h"

#include "machine/machine.h"

namespace {
Machine& M() { return *Machine::Current(); }
}  // namespace

int KeyWaiting() { return M().KeyWaiting() ? 1 : 0; }
int ReadKey() { return M().ReadKey(); }

uint32_t ClockMs() { return M().ClockMs(); }
void SleepMs(uint32_t ms) { M().SleepMs(ms); }

// Handles are the machine's file table's own; results pass through unchanged.
int FileOpen(const char* name) { return M().Files().Open(name); }
int32_t FileRead(int handle, void* buffer, int32_t count) {
  return M().Files().Read(handle, buffer, count);
}
int FileSeek(int handle, int32_t position) { return M().Files().Seek(handle, position); }
int32_t FileLength(int handle) { return M().Files().Length(handle); }
int64_t FileStamp(const char* name) { return M().Files().Stamp(name); }
void FileClose(int handle) { M().Files().Close(handle); }

void WriteStdout(const char* text) { M().WriteStdout(text); }
void WriteStderr(const char* text) { M().WriteStderr(text); }

void SetWindowTitle(const char* utf8) { M().SetWindowTitle(utf8); }

void ExitProcess(int status) { M().EndProcess(status); }

uint8_t PortIn(uint16_t port) { return M().PortIn(port); }

int LeaveRequested() { return M().LeaveRequested() ? 1 : 0; }
