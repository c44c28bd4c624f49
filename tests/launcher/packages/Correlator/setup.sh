#!/bin/sh
# Notes in the launcher's working folder that this package was started.
echo Correlator >> started.log
