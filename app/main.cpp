#include "app/ClipmillApp.h"

int main(int argc, char** argv)
{
    CClipmillApp app(argc, argv);
    return app.InitInstance();
}
