/*
 * Sizes in bytes of one sample and of one interleaved frame of an audio format.
 */
#include "machine/audio_output.h"

int32_t SampleBytes(int32_t sample) {
  switch (sample) {
    case SAMPLE_U8:
    case SAMPLE_S8:
      return 1;
    case SAMPLE_U16:
    case SAMPLE_S16:
      return 2;
    // S32, F32 and any unknown kind take four bytes.
    default:
      return 4;
  }
}

int32_t FrameBytes(const AudioFormat& format) {
  // Stereo S16 gives 2 x 2 = 4 bytes; zero or negative channels give 0.
  return format.channels > 0 ? format.channels * SampleBytes(format.sample) : 0;
}
