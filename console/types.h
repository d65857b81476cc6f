// Fixed-width integer names used throughout the product code.
#ifndef KORVANE_CONSOLE_TYPES_H
#define KORVANE_CONSOLE_TYPES_H

#include <stddef.h>
#include <stdint.h>

typedef uint8_t byte;
typedef uint16_t word;
typedef uint32_t dword;

#endif
