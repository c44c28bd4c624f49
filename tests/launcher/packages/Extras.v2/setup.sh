#!/bin/sh
echo Extras >> started.log
