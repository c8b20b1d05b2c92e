#pragma once

// Heap allocations made by the benchmark binary so far (its global allocator counts them).
long AllocationCount();
