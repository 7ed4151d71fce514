#pragma once
// The manual page pictavorn.1, in the man macros of roff, written from the option table.

#include <string>

std::string manPage();
