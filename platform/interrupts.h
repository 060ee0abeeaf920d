// Interrupt vectors and the processor's interrupt flag. Used by the timer service.
#pragma once
#include <stdint.h>

// An interrupt routine as the vector table holds it. A routine hooked on a hardware
// interrupt runs with interrupts disabled and must end the interrupt itself (write the
// end-of-interrupt to the controller, or call the routine it chains to).
typedef void (*InterruptRoutine)();

enum { kTimerVector = 0x08 };

// DOS function 35h: the routine installed on a vector.
InterruptRoutine GetInterruptVector(uint8_t vector);

// DOS function 25h: install a routine on a vector.
void SetInterruptVector(uint8_t vector, InterruptRoutine routine);

// Calls a saved routine as the hardware would: flags pushed, far call, interrupt return.
// Only called from inside an interrupt routine, to chain to the one installed before.
void CallInterruptRoutine(InterruptRoutine routine);

// The interrupt flag (CLI / STI). It is a flag, not a count: one EnableInterrupts undoes
// any number of DisableInterrupts. Inside an interrupt routine both do nothing, since
// the flag is already clear there and routines do not nest.
void DisableInterrupts();
void EnableInterrupts();
