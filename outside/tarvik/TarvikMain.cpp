// The MM1 protocol library stand-in: its ordinal table and entry points.
#include "tarvik/Tarvik.h"
