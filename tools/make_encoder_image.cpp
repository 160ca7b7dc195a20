// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Stores the encoder as the program expects to find it, with the head of the file scrambled:
// at build time beside the programs, and by the installed package from the system's ffmpeg.
// The image is written under a temporary name and then put in place, so that a window
// starting meanwhile reads the old image or the new one, never a part.
// Usage: make_encoder_image <encoder> <stored image>
#include "contract/EncoderImage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

bool writeAll(int fd, const unsigned char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <encoder> <stored image>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    EncoderImage::scramble(bytes.data(), bytes.size());

    std::string temporary = std::string(argv[2]) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    // Readable by every user, as an installed program file is.
    const bool written =
        ::fchmod(fd, 0644) == 0 && writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    const int error = errno;
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[2],
                     std::strerror(written ? errno : error));
        ::unlink(temporary.c_str());
        return 1;
    }
    return 0;
}
