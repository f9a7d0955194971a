// Placeholder until the heap lands; the API is in tlsf.h.
#include "Platform/TLSF/tlsf.h"
