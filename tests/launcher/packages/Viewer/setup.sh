#!/bin/sh
echo Viewer >> started.log
