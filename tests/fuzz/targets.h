// The bodies of the fuzz targets, shared by the libFuzzer programs and the
// unit test that replays the inputs kept under tests/fuzz/regressions/.
//
// Both take any bytes. What counts as a fault is what would hurt a user
// of korvane-sim: a crash, a sanitizer report, a hang, or an exception
// that korvane-sim does not turn into its one-line error.
#ifndef KORVANE_TESTS_FUZZ_TARGETS_H
#define KORVANE_TESTS_FUZZ_TARGETS_H

#include <cstddef>
#include <cstdint>

namespace fuzz {

// The bytes are a profile text: parsed, then built into a machine. A
// ProfileError is the expected answer to a bad profile.
void ProfileLoader(const uint8_t *data, size_t size);

// The first byte picks a built-in profile; the rest are hostile answers:
// each interrupt the program issues takes the next record of the stream,
// which lets the machine answer as it would or overwrites registers, the
// carry and bytes where the answer points (all but the BIOS data area's
// port lists and keyboard buffer pointers). The program walks every page
// (Page Down on each), then quits. It must write memory and ports only
// where tests/support/machine_state.h allows.
void HostileAnswers(const uint8_t *data, size_t size);

// The first byte picks a built-in profile, whose capture (the capture
// program run on its machine) is the text to damage; the rest are edits:
// a word cuts the text to that many bytes (0 leaves it whole), then each
// three bytes flip bits of one byte (a word position within the text, an
// XOR mask). A damaged capture that still loads must run every page as
// the hostile answers do; one that does not must give a ProfileError.
void DamagedCapture(const uint8_t *data, size_t size);

// The first line of the bytes names the profile's file, the rest is its
// text. What korvane-sim writes of it must be safe where it goes: the
// error line valid UTF-8 without control bytes; the reports (text,
// Markdown, HTML), an HTML picture and the gallery's index valid UTF-8
// without control bytes but line breaks and tabs, the HTML with no tag and
// no link that is not the program's own, the Markdown with every
// character Markdown acts on escaped outside its code blocks and every
// page's heading outside them.
void Outputs(const uint8_t *data, size_t size);

} // namespace fuzz

#endif
