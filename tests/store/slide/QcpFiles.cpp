// The QCP files of the reader's own tests, built into this program too.
#include "outside/hadrel/QcpFixture.cpp"
