/*
 * Defines the global settings that the flattening and fold-line code read.
 */
#include "cli/options.h"

FlattenOptions flatten_options;
