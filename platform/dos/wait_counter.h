// The interval timer's channel 2, which the delays count on. Channel 0, the timer interrupt,
// belongs to the program's timer service; start-up only checks it is given back.
#pragma once
#include <stdint.h>

// Lets channel 2 run freely (gate on, speaker off); StopWaitCounter puts port 61h back.
void StartWaitCounter();
void StopWaitCounter();

uint16_t ReadWaitCounter();

// Channel 0 at its standard rate, 18.2 times a second.
void SetStandardTimerRate();
