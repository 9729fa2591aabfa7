#ifndef MORVANIK_TESTS_TEST_FOLDER_H
#define MORVANIK_TESTS_TEST_FOLDER_H

/*
 * Every test writes its files into a folder of its own under the temporary folder,
 * made fresh as the test starts and removed with its contents as it ends; during the
 * test testing::TempDir() names it. So the native and the sanitizer trees, run at the
 * same time, never write each other's fixture files, whatever names the tests give
 * them. POSIX only: each Windows tree runs in a Wine prefix of its own.
 *
 * The fixture library installs it for every test program that links it.
 */
bool InstallFolderPerTest();

#endif
