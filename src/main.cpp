/*
 * Hands control to run_application; main returns 0 when that returns.
 */
#include "application.h"

int main() { wv::run_application(); }
