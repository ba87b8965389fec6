/*
 * Keypad firmware for an 8051 with a 12 MHz crystal (sdcc -mmcs51).
 *
 * A 4 x 4 keypad sits on port 1 (rows P1.0-P1.3, columns P1.4-P1.7), eight
 * LEDs on port 2, the serial line TxD on P3.1. Timer 0 interrupts every
 * millisecond; each tick scans the keypad and debounces it. A debounced key
 * is shown on the LEDs and its hexadecimal digit is sent on TxD at 9600
 * baud, 8 data bits, no parity, one stop bit.
 *
 * The key of row R and column C has the code 4 * R + C (0 to F). The LEDs
 * show the code of the last key in P2.0-P2.3 and light P2.7 while that key
 * is held: 00 at start, 85 while key 5 is held, 05 after it is let go. The
 * digit is sent once, when the key goes down, as the ASCII character
 * "0".."9", "A".."F".
 *
 * The scan reverses the lines instead of walking the rows: rows low, read
 * which column is low; columns low, read which row is low. A held key pulls
 * its row and its column line low in both phases, so a stimulus that holds
 * both pins at 0 reads the same as a real key, without answering the scan.
 *
 * 12 MHz does not divide to 9600 baud in the serial port (8929 is nearest),
 * so the bits go out in software: timer 1 in 8-bit auto-reload overflows
 * every 104 machine cycles (104 us) and its high-priority interrupt writes
 * the next level on TxD.
 */
#include <8051.h>

/* Plain numbers: TICK_NEXT goes into assembler code. */
#define TICK_US 1000
/* Timer 0 counts up to the overflow at 0x10000. */
#define TICK_RELOAD (0x10000 - TICK_US)
/* Machine cycles in which timer 0 stands still while it is reloaded: the
   seven from clr TR0 up to setb TR0. */
#define TICK_STOPPED 7
#define TICK_NEXT (TICK_RELOAD + TICK_STOPPED)

#define BIT_US 104
#define BIT_RELOAD (256 - BIT_US)

/* Consecutive ticks that must read the same before a change counts. */
#define DEBOUNCE_TICKS 4u

#define NO_KEY 0xFFu
#define LED_HELD 0x80u

#define ROWS_LOW 0xF0u
#define COLUMNS_LOW 0x0Fu

/* Index of the single 0 bit of a nibble, NO_KEY for none or several. */
static __code const unsigned char single_low[16] = {
    NO_KEY, NO_KEY, NO_KEY, NO_KEY, /* 0-3 */
    NO_KEY, NO_KEY, NO_KEY, 3u,     /* 4-7 */
    NO_KEY, NO_KEY, NO_KEY, 2u,     /* 8-B */
    NO_KEY, 1u,     0u,     NO_KEY, /* C-F */
};

static __code const char digits[] = "0123456789ABCDEF";

static unsigned char last_sample = NO_KEY;
static unsigned char same_count;
static unsigned char debounced = NO_KEY;

/* The levels still to go out on TxD, lowest first, and the overflows left
   until the stop bit has ended. */
static unsigned int tx_frame;
static unsigned char tx_overflows;

/* Starts a character; the first overflow, one cycle on, writes the start
   bit. The debounce lets no two key presses come within a character. */
static inline void send(unsigned char c) {
  /* Start bit 0, the data, then 1s: the stop bit and the idle line. */
  tx_frame = 0xFE00u | ((unsigned int)c << 1);
  tx_overflows = 11u;
  TL1 = 0xFFu;
  TR1 = 1;
}

static inline void show(unsigned char key) {
  if (key == NO_KEY) {
    P2 &= (unsigned char)~LED_HELD;
  } else {
    P2 = (unsigned char)(LED_HELD | key);
    send((unsigned char)digits[key]);
  }
}

void tick(void) __interrupt(TF0_VECTOR) __using(1) {
  unsigned char column;
  unsigned char row;
  unsigned char sample;

  /* The reload adds to the count run up since the overflow, so the
     interrupt latency does not move the next tick. */
  /* clang-format off */
  __asm
    clr _TR0
    mov a, #<TICK_NEXT
    add a, _TL0
    mov _TL0, a
    mov a, #>TICK_NEXT
    addc a, _TH0
    mov _TH0, a
    setb _TR0
  __endasm;
  /* clang-format on */

  /* The rows have been low since the last tick. */
  column = single_low[P1 >> 4];
  P1 = COLUMNS_LOW;
  row = single_low[P1 & 0x0Fu];
  P1 = ROWS_LOW;
  sample = (column == NO_KEY || row == NO_KEY) ? NO_KEY : (unsigned char)(row * 4u + column);

  if (sample != last_sample) {
    last_sample = sample;
    same_count = 1u;
    return;
  }
  if (same_count < DEBOUNCE_TICKS) ++same_count;
  if (same_count == DEBOUNCE_TICKS && sample != debounced) {
    debounced = sample;
    show(sample);
  }
}

/* One level per overflow: start bit, eight data bits lowest first, stop
   bit; the eleventh overflow ends the stop bit. Every overflow but the last
   takes the same path to the pin, so the edges keep the timer's 104 us, up
   to the cycle of the instruction that each one interrupts. */
void bit_clock(void) __interrupt(TF1_VECTOR) __using(2) {
  TXD = tx_frame & 1u;
  tx_frame >>= 1;
  if (--tx_overflows == 0u) TR1 = 0;
}

void main(void) {
  P2 = 0x00u;
  P1 = ROWS_LOW;
  TXD = 1;

  TMOD = 0x21u; /* timer 1: 8-bit auto-reload; timer 0: 16 bits */
  TH1 = (unsigned char)BIT_RELOAD;
  TL0 = (unsigned char)TICK_RELOAD;
  TH0 = (unsigned char)(TICK_RELOAD >> 8);
  PT1 = 1;
  ET1 = 1;
  ET0 = 1;
  EA = 1;
  TR0 = 1;

  /* Everything else happens in the two interrupts. */
  for (;;) PCON |= IDL;
}
