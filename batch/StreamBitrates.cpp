#include "batch/StreamBitrates.h"

QList<QByteArray> withStreamBitrates(QList<QByteArray> options)
{
    // The last word is the output.
    for (qsizetype i = 0; i + 1 < options.size(); ++i) {
        if (options.at(i) == "-i")
            ++i;
        else if (options.at(i) == "-b")
            options[i] = "-b:v";
        else if (options.at(i) == "-ab")
            options[i] = "-b:a";
    }
    return options;
}
