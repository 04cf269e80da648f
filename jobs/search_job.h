// The search job: one search of the Search page on a thread of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/fast/prime_text_form.h"

// The job thread's start routine; host is the CJobHost whose search
// parameters were filled in before the thread started. Configures and runs
// the engine, waits for its workers and posts WM_SEARCH_DONE once, after
// every WM_SEARCH_OUTPUT of the search. When the engine's Start fails, sets
// m_startFailed before that post. Returns 0.
uint32_t SearchJobProc(void* host);

// The search's block callback (a PrimeBlockCallback; data is the CJobHost):
// queues a copy of the block (its lines, or its newest prime, as the form
// the host chose made it) and posts WM_SEARCH_OUTPUT. Runs on a worker
// thread with the engine lock held, so it takes only the queue's lock and
// never waits for the window. Returns 1, so the search goes on.
int OnSearchPrimes(const PrimeBlock* block, void* host);
