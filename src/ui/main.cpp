#include "ui/Application.h"

int main(int argc, char** argv) {
    return fotomanta::RunApplication(argc, argv);
}
