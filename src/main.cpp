#include "lib/application.h"

int main() { wv::run_application(); }
