/* Ids of the test resources, read by the resource compiler and the tests. */
#define IDS_ONE 1
#define IDL_OPTIONS 100
