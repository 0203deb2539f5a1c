#include "gallery/GalleryApplication.h"

int main(int argc, char** argv) {
    return fotomanta::RunGalleryApplication(argc, argv);
}
